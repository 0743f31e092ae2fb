#ifndef NATALBOX_HOST_STD_OUT_H_
#define NATALBOX_HOST_STD_OUT_H_

// Standard output as a stream of bytes. The host's is file descriptor 1;
// tests hand in a sink that keeps what it is given.
class StdOutSink {
 public:
  virtual ~StdOutSink() = default;
  // All `n` bytes; 0 or the DOS code of a write that failed.
  virtual int Write(const char* bytes, int n) = 0;
};

// File descriptor 1, as the program was started with it.
class HostStdOut final : public StdOutSink {
 public:
  int Write(const char* bytes, int n) override;
  // Before the program ends: a reader that stops at the program's end gets
  // a bounded moment to take what was written.
  void LetReaderTake() const;

 private:
#ifdef _WIN32
  bool after_cr_ = false;  // the last byte written was a CR
#else
  bool wrote_ = false;
#endif
};

#endif  // NATALBOX_HOST_STD_OUT_H_
