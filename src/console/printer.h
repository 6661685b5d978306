#pragma once
// The line printer: the device that takes the bytes, and the channel that
// keeps the printer's conventions (its own column count, CR LF line ends,
// the line ended at its 80th character, opened by the first character).
// Each report is one job: the report's end hands it over, and a job that
// fails is a fault of that report.

#include <optional>
#include <string>
#include <string_view>

namespace spiraldo {

// What the printer looks at while it waits (for a print command to end, for
// a device to take its bytes), handed over by whichever keyboard runs, so
// that the break key, a hang-up and the signals that end the program cut the
// wait short instead of being seen only after it.
class WaitWatch {
public:
    virtual ~WaitWatch() = default;
    // The descriptor the keys come from, which the waits watch beside their
    // own: a key typed or a hang-up wakes them at once. -1 where the keys
    // are not read meanwhile (a file or a pipe, whose bytes are left for
    // the questions).
    virtual int keys_descriptor() const { return -1; }
    // Throws BreakKeyPressed for a break key typed meanwhile, InputEnded when
    // the program was asked to end or the keys' terminal is gone; any other
    // key typed is kept for the next question.
    virtual void look_meanwhile() = 0;
};

// Where the printed bytes go. Every failure is thrown as a RunError with the
// message of the fault ("Periferica non disponibile", "Carta esaurita", ...).
class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    virtual void open() = 0;
    virtual void write(std::string_view bytes) = 0;
    // The report is complete: its bytes are handed over as one job and the
    // device is closed, also when the job fails, which raises its fault.
    virtual void end_job() = 0;
    // Closes the device; a job under way is abandoned, not handed over.
    virtual void close() = 0;  // never raises
    // Whether the device has written on the terminal that shows the screen
    // (the printer is that terminal) since it was last asked.
    virtual bool take_screen_overwritten() { return false; }

    // What the device's waits look at; nothing by default.
    void watch_waits(WaitWatch* watch) { watch_ = watch; }

protected:
    // What the waits look at, for a device that hands its work to another.
    WaitWatch* watch() const { return watch_; }
    // The keys' descriptor for the waits to watch, -1 when none.
    int keys_watched() const { return watch_ != nullptr ? watch_->keys_descriptor() : -1; }
    // Raises what the watch found (a break key, a request to end).
    void look_meanwhile() const {
        if (watch_ != nullptr) watch_->look_meanwhile();
    }

private:
    WaitWatch* watch_ = nullptr;
};

class PrinterChannel {
public:
    static constexpr int width = 80;

    explicit PrinterChannel(PrinterDevice& device) : device_(device) {}

    // An item under the fit rule, with the printer's own column count.
    void print_item(std::string_view text);
    // Blanks with no fit rule.
    void print_blanks(int count);
    void end_line();
    // The end of a report: the device hands its job over and is closed; a job
    // that fails raises its run error. The column count starts again at 0.
    void end_report();
    // Closes the device if it is open; the column count starts again at 0.
    void close();
    bool take_screen_overwritten() { return device_.take_screen_overwritten(); }

    bool is_open() const { return open_; }
    int column_count() const { return column_count_; }

private:
    void send(std::string_view text);
    void write_through(std::string_view bytes);
    void ensure_open();

    PrinterDevice& device_;
    bool open_ = false;
    int column_count_ = 0;
};

}  // namespace spiraldo
