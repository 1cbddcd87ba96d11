/*
 * Encodes an image as PNG bytes in memory and passes bytes to the shared save routine.
 */
#include "PictureFile.h"

#include <QBuffer>

#include <string_view>

QByteArray PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

pellwin::SaveResult SavePicture(const std::string& path, const QByteArray& bytes) {
    return pellwin::SaveFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}
