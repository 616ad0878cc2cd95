#pragma once
// One place for trace and debug messages. Each level formats its
// line ("Debug[<text>]", "Error[<text>]", ...) and hands it to the log sink. By default there is no
// sink and the line is discarded; a debug option (e.g. tarn-cli --debug) may install one writing to
// stderr. Logging never fails and never interprets the text.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarn {

class ILogger {
  public:
    virtual ~ILogger() = default;
    virtual void Debug(std::string_view Msg) = 0;
    virtual void Error(std::string_view Msg) = 0;
    virtual void Fatal(std::string_view Msg) = 0;
    virtual void Info(std::string_view Msg) = 0;
    virtual void Trace(std::string_view Msg) = 0;
    virtual void Warn(std::string_view Msg) = 0;
};
using ILoggerPtr = std::shared_ptr<ILogger>;

class TLogWrapper : public ILogger {
  public:
    void Debug(std::string_view Msg) override;
    void Error(std::string_view Msg) override;
    void Fatal(std::string_view Msg) override;
    void Info(std::string_view Msg) override;
    void Trace(std::string_view Msg) override;
    void Warn(std::string_view Msg) override;
};

// Receives every formatted line. Exceptions it throws are swallowed.
using TLogSink = std::function<void(const std::string& line)>;
// Installs a sink; an empty function switches logging off again (the default).
void SetLogSink(TLogSink sink);
// A sink writing each line to stderr.
TLogSink StderrLogSink();

// The process-wide logger, created on first use.
ILoggerPtr GetLogger();
// GetLogger()->Debug(AText).
void LogDebug(std::string_view AText);

// Whether a sink is installed: text built only for the log is worth building only then.
bool LogEnabled();
// LogDebug(makeText()), calling makeText only when a sink is installed.
template <class F> void LogDebugLazy(F&& makeText) {
    if (LogEnabled())
        LogDebug(makeText());
}

} // namespace tarn
