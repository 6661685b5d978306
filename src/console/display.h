#pragma once
// What stands between the screen model and the person: a terminal that draws
// the model, or plain text lines for scripted use. The model is the truth;
// a display only shows it.

#include "console/screen.h"

namespace spiraldo {

class Display {
public:
    virtual ~Display() = default;
    // Brings what the person sees up to date with the model, written out to
    // the end (before a key is awaited, before a pause or a print).
    virtual void show(const ScreenModel& screen) { (void)screen; }
    virtual void bell() {}
    // Something else has written on the terminal (the printer is the terminal
    // itself): the next show draws the whole screen afresh.
    virtual void screen_overwritten() {}
    // The warning pause: a fixed number of counts.
    virtual void pause_counts(long counts) { (void)counts; }
    // The brief pause of the fatal stop before the last key.
    virtual void brief_pause() {}
    // Both the keyboard and the screen are the console (nothing redirected).
    virtual bool interactive() const { return false; }
    // A report begins, the screen just cleared for it: what has been written
    // so far is handed on to the reader first, so that an output nobody reads
    // any more ends the program before the report is computed or printed.
    virtual void before_report() {}
    // The program is ending: the last look at the screen.
    virtual void finish(const ScreenModel& screen) { (void)screen; }
    // A write of the screen failed (the reader gone, a full disk, the
    // terminal gone): nobody sees it any more, and the program ends there.
    virtual bool gone() const { return false; }
};

}  // namespace spiraldo
