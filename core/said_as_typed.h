// Whether the placeholders of a spoken line are filled in: held by the map builder, whose lines are
// a designer's own words, while its pages speak.
#pragma once

namespace gravindor {

// Held while the map builder's pages speak (on) or while it plays a scene (off): with it on, the
// placeholders a designer types ("%p", "_his") are said and shown as typed, not filled in.
class SaidAsTyped {
  public:
    explicit SaidAsTyped(bool on = true);
    ~SaidAsTyped();
    SaidAsTyped(const SaidAsTyped&) = delete;
    SaidAsTyped& operator=(const SaidAsTyped&) = delete;

  private:
    bool was_;
};

}  // namespace gravindor
