/*
 * Sends a line first to the registered sinks and then, if level and muting allow, to stderr.
 * Sinks, console level and mute count live in one process-wide state. A LogCapture is a sink tied
 * to a scope: its constructor registers it and its destructor removes it.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {
struct LogState {
  LogLevel consoleLevel = LogLevel::Info;
  // A count rather than a flag, so that nested captures work: with two muting captures alive, the
  // console stays silent until both are gone.
  int muteDepth = 0;
  // Ids are handed out in rising order and not reused, so popping an id a second time cannot
  // remove someone else's sink.
  int nextId = 1;
  std::vector<std::pair<int, Log::Sink>> sinks;
};
LogState& state() {
  // Built on first use, so code that logs during static initialisation finds it ready.
  static LogState s;
  return s;
}
const char* prefix(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug: ";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
  auto& s = state();
  std::string line(text);
  // Sinks get the bare text at any level, before the console filter. A sink must not add or remove
  // sinks from here, since that would change the vector being walked.
  for (auto& [id, sink] : s.sinks) sink(level, line);
  if (s.muteDepth == 0 && level >= s.consoleLevel) {
    std::fprintf(stderr, "%s%s\n", prefix(level), line.c_str());
  }
}

void Log::SetConsoleLevel(LogLevel level) { state().consoleLevel = level; }
LogLevel Log::ConsoleLevel() { return state().consoleLevel; }

bool Log::LevelFromName(std::string_view name, LogLevel& level) {
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
  for (auto& [n, l] : kNames)
    if (n == name) {
      level = l;
      return true;
    }
  return false;
}

int Log::PushSink(Sink sink) {
  auto& s = state();
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::PopSink(int id) {
  auto& v = state().sinks;
  std::erase_if(v, [id](auto& p) { return p.first == id; });
}

LogCapture::LogCapture(bool muteConsole) : muted_(muteConsole) {
  // The sink holds this object's address, so a capture has to stay where it was built.
  id_ = Log::PushSink([this](LogLevel l, const std::string& t) { lines_.push_back({l, t}); });
  if (muted_) state().muteDepth++;
}

LogCapture::~LogCapture() {
  Log::PopSink(id_);
  if (muted_) state().muteDepth--;
}

bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one. An empty fragment
// matches every line.
size_t LogCapture::Count(std::string_view fragment) const {
  size_t n = 0;
  for (auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace engine
