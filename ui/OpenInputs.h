// The files the windows hold open as inputs: the coefficient and limits
// files the program started with, the WOD data file, the Trend window's
// files. No save writes over one of them (SafeSave refuses it and the
// window's message says so).
#pragma once

#include <functional>
#include <string>
#include <vector>

class QObject;

// While `owner` lives, the files that `list` names are open inputs.
void AddOpenInputs(QObject* owner, std::function<std::vector<std::string>()> list);
