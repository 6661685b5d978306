#pragma once
// The line printer: the device that takes the bytes, and the channel that
// keeps the printer's conventions (its own column count, CR LF line ends,
// the line ended at its 80th character, opened by the first character).
// Each report is one job: the report's end hands it over, and a job that
// fails is a fault of that report.

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace spiraldo {

// What the printer looks at while it waits (for a print command to end, for
// a device to take its bytes), so that the break key and the signals that
// end the program cut the wait short instead of being seen only after it.
class WaitWatch {
public:
    virtual ~WaitWatch() = default;
    // Throws BreakKeyPressed for a break key typed meanwhile and InputEnded
    // when the program was asked to end; any other key typed is kept for the
    // next question.
    virtual void look_meanwhile() = 0;
};

// The process group of the print command under way, 0 while none runs. The
// ways out of the program that never come back to the printer (a signal that
// ends it at once) kill that group first, so that no command outlives the
// program and no spooler takes the end of its input for the end of a report.
// Always lock-free, so that a signal handler may read it.
void note_print_command_group(int group);
int print_command_group();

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
