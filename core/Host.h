// How the operations of the core talk to whoever runs them: the desktop
// program's windows or the command-line tool. Operations never draw or ask
// anything themselves; they hand label texts, running counts and questions
// to a Host.
#pragma once

#include <string>

namespace pellwin {

enum class Buttons { Ok, OkCancel, YesNo };   // the first button is the default
enum class Icon { None, Error, Warning };
enum class Answer { Ok, Cancel, Yes, No };

struct Message {
    std::string text;
    std::string title;
    Buttons buttons = Buttons::Ok;
    Icon icon = Icon::None;
};

// What a question is about, so that a host that answers without a person
// (the command-line tool) can tell the questions apart.
enum class Topic {
    Notice,          // a plain message with only OK
    ChannelMismatch, // "Channel Number data does not match ..." (Yes goes on)
    RecordCount,     // "Actual Record Count ... does not match ..." (OK goes on)
};

// The labels of the WOD data file window that the reader and the export write.
enum class WodLabel {
    InputFileName, EstRec, CollInterval, NumChan, Start, Stop, ChannelList,
    ReadCount, WriteCount, Pos,
};

class Host {
public:
    virtual ~Host() = default;
    virtual Answer ask(const Message& message, Topic topic) = 0;
    virtual void setLabel(WodLabel label, const std::string& text) = 0;
    // Running counts of the reader and the export; called once per record.
    // The default turns them into label texts.
    virtual void setCount(WodLabel label, int count) { setLabel(label, std::to_string(count)); }
    // The reader shows the WOD data file window when it starts and again when
    // it has finished, and hides it when the user stops the read.
    virtual void showWodWindow() {}
    virtual void hideWodWindow() {}
    // The header labels are all written: a good moment to repaint the window.
    virtual void headerShown() {}
};

} // namespace pellwin
