// What a test changes for its own while a guard lives, put back as it was when the guard goes: an
// environment variable, a slot or setting of a module. Cases run one after another in one process
// then each start from what the process started with.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace test_support {

class ScopedEnv {
  public:
    // Keeps the variable as it is now, whatever the test sets it to meanwhile.
    explicit ScopedEnv(std::string name) : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) old_ = old;
    }
    // Nothing for `value` takes the variable away.
    ScopedEnv(std::string name, const std::optional<std::string>& value) : ScopedEnv(std::move(name)) {
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

    std::string name_;
    std::optional<std::string> old_;
};

// Keeps a module's variable (a hook slot, a setting) as it was, whatever the test puts in it.
template <class T>
class ScopedValue {
  public:
    explicit ScopedValue(T& value) : value_(value), old_(value) {}
    ~ScopedValue() { value_ = std::move(old_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

  private:
    T& value_;
    T old_;
};

}  // namespace test_support
