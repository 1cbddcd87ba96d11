// When the WOD data file window becomes active it moves to the first record,
// except for the activation that the reader's own show brings: that one
// takes effect at once, at the show, and its later delivery by the window
// manager is not a new one.
//
// This is state, not timing: "has the window been activated since the
// reader's last show?". The first activation after a show is the show's,
// however late the window manager delivers it and whatever other windows it
// focused in between; every later activation from another window of the
// program is a return by the user.
#pragma once

class ShowActivation {
public:
    // The reader shows the window. `onScreen`: visible and not minimised
    // before the show; `active`: the program's active window before it.
    // Returns whether the show brings an activation of its own, whose
    // start-of-records step then runs at once.
    bool shown(bool onScreen, bool active) {
        if (onScreen && (active || awaited_))
            return false; // nothing new comes of this show
        awaited_ = true;
        return true;
    }

    // The reader hid the window: no activation of an earlier show will come.
    void hidden() { awaited_ = false; }

    // The window became the program's active window, coming from another
    // main window of the program (`fromProgramWindow`) or not. Returns
    // whether it moves to the first record.
    bool activated(bool fromProgramWindow) {
        if (awaited_) {
            awaited_ = false;
            return false;
        }
        return fromProgramWindow;
    }

    // Whether the show's activation has still to arrive.
    bool awaited() const { return awaited_; }

private:
    bool awaited_ = false;
};
