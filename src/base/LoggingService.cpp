/*
 * Passes log messages to one process-wide sink as lines of the form level[message]. The
 * TLogWrapper methods differ only in the level and meet in WriteLog; without a sink the message is
 * dropped.
 */
#include "base/LoggingService.h"

#include <atomic>
#include <iostream>
#include <mutex>
#include <utility>

namespace tarn {

namespace {

// Created on first use, so logging also works from the initialisers of other static objects.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

TLogSink& sinkSlot() {
    static TLogSink sink;
    return sink;
}

std::atomic<bool>& sinkInstalled() {
    static std::atomic<bool> installed{false};
    return installed;
}

// The message is copied into the line verbatim; it is never used as a format.
void WriteLog(std::string_view level, std::string_view Msg) noexcept {
    try {
        TLogSink sink;
        {
            // Only the copying is locked. The sink runs outside the lock, so it may log or replace
            // the sink without a deadlock, but threads may call it at the same time.
            std::lock_guard lock(sinkMutex());
            sink = sinkSlot();
        }
        if (!sink)
            return;
        std::string line;
        line.reserve(level.size() + Msg.size() + 2);
        line.append(level).append("[").append(Msg).append("]");
        sink(line);
    } catch (...) {
        // Logging never fails: a sink that throws (or memory running out) loses the line.
    }
}

} // namespace

void TLogWrapper::Debug(std::string_view Msg) {
    WriteLog("Debug", Msg);
}
void TLogWrapper::Error(std::string_view Msg) {
    WriteLog("Error", Msg);
}
void TLogWrapper::Fatal(std::string_view Msg) {
    WriteLog("Fatal", Msg);
}
void TLogWrapper::Info(std::string_view Msg) {
    WriteLog("Info", Msg);
}
void TLogWrapper::Trace(std::string_view Msg) {
    WriteLog("Trace", Msg);
}
void TLogWrapper::Warn(std::string_view Msg) {
    WriteLog("Warn", Msg);
}

void SetLogSink(TLogSink sink) {
    std::lock_guard lock(sinkMutex());
    // Read before the move, which leaves `sink` in an unspecified state.
    sinkInstalled() = static_cast<bool>(sink);
    sinkSlot() = std::move(sink);
}

bool LogEnabled() {
    // Needs no lock and may lag briefly; WriteLog checks the sink itself.
    return sinkInstalled().load(std::memory_order_relaxed);
}

TLogSink StderrLogSink() {
    return [](const std::string& line) { std::cerr << line << '\n'; };
}

ILoggerPtr GetLogger() {
    static const ILoggerPtr logger = std::make_shared<TLogWrapper>();
    return logger;
}

void LogDebug(std::string_view AText) {
    GetLogger()->Debug(AText);
}

} // namespace tarn
