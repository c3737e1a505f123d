#pragma once
// ENet's process-wide initialisation, counted: the first transport initialises the
// library, the last one to go deinitialises it.
namespace gb {

class EnetLibrary {
 public:
  EnetLibrary();
  ~EnetLibrary();
  EnetLibrary(const EnetLibrary&) = delete;
  EnetLibrary& operator=(const EnetLibrary&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace gb
