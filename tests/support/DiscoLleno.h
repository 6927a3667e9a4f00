#pragma once
// A disk that takes no more, for as long as the object lives: this process may not make a
// file grow beyond `bytes` (its size limit, RLIMIT_FSIZE, with SIGXFSZ ignored so that the
// write fails with EFBIG as a full disk's does with ENOSPC). Files already larger stay as
// they are; a write that would pass the limit is cut short, as on a disk that fills on the
// way. Nothing to mount, so it works without root.
#include <csignal>
#include <sys/resource.h>

namespace testenv {

class DiscoLleno {
public:
  explicit DiscoLleno(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &previo_);
    senal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit chico = previo_;
    chico.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &chico);
  }
  ~DiscoLleno()
  {
    setrlimit(RLIMIT_FSIZE, &previo_);
    std::signal(SIGXFSZ, senal_);
  }
  DiscoLleno(const DiscoLleno&) = delete;
  DiscoLleno& operator=(const DiscoLleno&) = delete;

private:
  rlimit previo_{};
  void (*senal_)(int) = SIG_DFL;
};

} // namespace testenv
