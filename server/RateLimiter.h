#pragma once
// A token bucket: `rate` messages per second on average, up to `burst` at once.
namespace gb::server {

class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}
  // Takes one token at time `now` (seconds); false when the bucket is empty.
  bool Allow(double now) {
    if (!Available(now)) return false;
    tokens_ -= 1.0;
    return true;
  }
  // Whether a token is there at `now`, without taking it.
  bool Available(double now) {
    if (now > last_) {
      tokens_ += (now - last_) * rate_;
      if (tokens_ > burst_) tokens_ = burst_;
      last_ = now;
    }
    return tokens_ >= 1.0;
  }
  // Full again: it remembers nothing a fresh bucket would not.
  bool Full(double now) const { return tokens_ + (now > last_ ? (now - last_) * rate_ : 0.0) >= burst_; }

 private:
  double rate_;
  double burst_;
  double tokens_;
  double last_ = 0.0;
};

}  // namespace gb::server
