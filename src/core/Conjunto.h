#pragma once
// A set of the values of a small enumeration (at most 32 values, each below 32), kept as bits:
// the busy marks of a document screen, the completeness marks of a sale line.
namespace Documentos {

template <typename E>
class TConjunto {
public:
  bool Contains(E e) const { return (bits_ >> e) & 1u; }
  void Include(E e) { bits_ |= 1u << e; }
  void Exclude(E e) { bits_ &= ~(1u << e); }
  bool IsEmpty() const { return bits_ == 0; }
  void Clear() { bits_ = 0; }
  bool operator==(const TConjunto&) const = default;

private:
  unsigned bits_ = 0;
};

} // namespace Documentos
