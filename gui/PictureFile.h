// Pictures as files: an image's PNG bytes, and a picture's bytes saved so
// that an earlier file of the name is either kept or wholly replaced.
#pragma once

#include "SafeSave.h"

#include <QByteArray>
#include <QImage>

#include <string>

QByteArray PngBytes(const QImage& image);

// Saves `bytes` as the file `path` through the safe save.
pellwin::SaveResult SavePicture(const std::string& path, const QByteArray& bytes);
