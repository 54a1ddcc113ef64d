// core/loop_errors.hpp — error collector of one parallel loop. Worker threads
// never reach the message system: each failing point records its status and
// the report it would have sent; after the loop the caller, on the main
// thread, sends the kept report once. The report kept is the one of the lowest
// point index, so 1 and N threads report alike.
//
// record() is safe inside parallel loops (it takes a lock only on the failure
// path); report() and clear() are main-thread only.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace vexil::core {

class LoopErrors {
 public:
  // Keeps (status, routine, class word, text) if index is lower than the kept one.
  void record(std::int64_t index, int status, const char* routine, const char* class_word,
              const std::string& text) {
    failed_.store(true, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= index_) return;
    index_ = index;
    status_ = status;
    routine_ = routine;
    class_word_ = class_word;
    text_ = text;
  }
  // Cheap test for loops that stop early once any point failed.
  bool failed() const { return failed_.load(std::memory_order_relaxed); }
  // The kept point's status; a failure recorded with status 0 counts as 1.
  int status() const { return failed() ? (status_ != 0 ? status_ : 1) : 0; }
  std::int64_t index() const { return index_; }
  const std::string& routine() const { return routine_; }
  const std::string& class_word() const { return class_word_; }
  const std::string& text() const { return text_; }
  // Sends the kept report through the message system (main thread) and returns
  // its status; 0 and nothing sent when no point failed.
  int report();
  void clear() {
    failed_.store(false, std::memory_order_relaxed);
    index_ = INT64_MAX;
    status_ = 0;
    routine_.clear();
    class_word_.clear();
    text_.clear();
  }

 private:
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::int64_t index_ = INT64_MAX;
  int status_ = 0;
  std::string routine_, class_word_, text_;
};

}  // namespace vexil::core
