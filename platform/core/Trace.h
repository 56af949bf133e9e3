#pragma once
// Two outputs: the debug trace (the system's own log lines, exactly as built by the caller)
// and runtime diagnostics (one clear line naming a file and the reason). Both go to stderr;
// tests capture them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/String.h"

namespace rt {

void trace(const String& line);
void trace(std::string_view utf8Line);
// A runtime diagnostic, prefixed "vorel: ".
void warn(std::string_view utf8Line);
// A diagnostic about one file (the line names it); whoever watches that file hears the line too.
void warn(std::string_view utf8Line, const std::string& file);

// Hears the diagnostics about one file while it exists. The hosts watch the book's own files,
// whose faults keep the book from being shown, to tell the reader.
class FileWatch {
public:
    explicit FileWatch(std::string file);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;
    // The first diagnostic about the file since the watch began.
    std::optional<std::string> first() const;

private:
    friend void warn(std::string_view, const std::string&);
    std::string file_;
    std::optional<std::string> first_;
    FileWatch* previous_;
};

// While one exists, lines are recorded (and not echoed unless echo is set).
class TraceCapture {
public:
    explicit TraceCapture(bool echo = false);
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    const std::vector<std::string>& traces() const { return traces_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    bool hasTrace(std::string_view line) const;
    bool hasWarningContaining(std::string_view part) const;
    void clear();

private:
    friend void trace(std::string_view);
    friend void warn(std::string_view);
    bool echo_;
    TraceCapture* previous_;
    std::vector<std::string> traces_;
    std::vector<std::string> warnings_;
};

// Silences the trace lines on stderr (headless runs that only want diagnostics).
void setTraceEcho(bool on);

}  // namespace rt
