/*
 * Collects the open-input lists of the windows and hands the core one function that merges them.
 */
#include "OpenInputs.h"

#include "SafeSave.h"

#include <QPointer>

namespace {

struct Source {
    QPointer<QObject> owner;
    std::function<std::vector<std::string>()> list;
};

std::vector<Source>& Sources() {
    static std::vector<Source> sources;
    return sources;
}

// Every open input of the windows that still exist.
std::vector<std::string> AllOpenInputs() {
    std::vector<Source>& sources = Sources();
    // QPointer turns null once its owner is deleted, so lists of closed windows drop out here.
    std::erase_if(sources, [](const Source& s) { return s.owner.isNull(); });
    std::vector<std::string> all;
    for (const Source& s : sources)
        for (std::string& path : s.list())
            all.push_back(std::move(path));
    return all;
}

} // namespace

void AddOpenInputs(QObject* owner, std::function<std::vector<std::string>()> list) {
    // A function-local static is initialised once, so AllOpenInputs is installed through
    // SetOpenInputs on the first registration only.
    static const bool installed = (pellwin::SetOpenInputs(AllOpenInputs), true);
    (void)installed;
    Sources().push_back({owner, std::move(list)});
}
