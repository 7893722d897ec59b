// Far data in the DOS build (see dos/far_pointer.h for the rules).
//
// The compiler's 32-bit effective addresses are fine here: the processor
// checks only the final offset, and every offset stays below 10000h. Near
// data lies in DS (= SS = CS), and the compiler relies on ES = DS for its
// string instructions, so ES is only ever changed inside one asm statement
// that gives it back.
#pragma once

#include <stdint.h>

namespace dos {

enum SegmentRegister { FS, GS };

// The program's own segment, which near pointers are offsets into.
inline uint16_t data_segment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

namespace far_access {

// clang's address spaces for the segment registers of 386 code.
template <SegmentRegister S>
constexpr int ADDRESS_SPACE = S == FS ? 257 : 256;

template <typename T>
struct Unqualified {
  using Type = T;
};
template <typename T>
struct Unqualified<const T> {
  using Type = T;
};

// The element at `far` (segment:offset as one double word), through ES:SI.
// The double word is split through the stack: shorter than splitting it in
// registers. Volatile, and the write clobbers memory: far memory changes
// behind the compiler's back (DOS reads into it).
template <typename T>
inline typename Unqualified<T>::Type read(uint32_t far) {
  static_assert(sizeof(T) <= 4, "far reads are of bytes, words and double words");
  typename Unqualified<T>::Type value;
  uint16_t offset;
  asm volatile(
      "pushl %[far]\n\t"
      "popw %[offset]\n\t"
      "popw %%es\n\t"
      "mov %%es:(%[offset]), %[value]\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : [value] "=q"(value), [offset] "=&S"(offset)
      : [far] "r"(far));
  return value;
}

template <typename T>
inline void write(uint32_t far, T value) {
  static_assert(sizeof(T) <= 2, "far writes are of bytes and words");
  uint16_t offset;
  asm volatile(
      "pushl %[far]\n\t"
      "popw %[offset]\n\t"
      "popw %%es\n\t"
      "mov %[value], %%es:(%[offset])\n\t"
      "pushw %%ds\n\t"
      "popw %%es"
      : [offset] "=&S"(offset)
      : [far] "r"(far), [value] "q"(value)
      : "memory");
}

}  // namespace far_access

// A segment:offset address; every element access goes through ES.
template <typename T>
class FarPtr {
 public:
  // An element, read or written where it is used.
  class Ref {
   public:
    explicit Ref(uint32_t far) : far_(far) {}
    operator T() const { return far_access::read<T>(far_); }
    const Ref& operator=(T value) const {
      far_access::write<T>(far_, value);
      return *this;
    }

   private:
    uint32_t far_;
  };

  FarPtr() = default;
  FarPtr(uint16_t segment, uint16_t offset) : value_(static_cast<uint32_t>(segment) << 16 | offset) {}
  // Near data lies in the program's own segment (a near pointer's value is
  // below 10000h).
  template <typename U>
    requires __is_convertible_to(U*, T*)
  FarPtr(U* near)
      : value_(static_cast<uint32_t>(data_segment()) << 16 | static_cast<uint32_t>(reinterpret_cast<uintptr_t>(near))) {}
  template <typename U>
    requires __is_convertible_to(U*, T*)
  FarPtr(FarPtr<U> other) : FarPtr(other.segment(), other.offset()) {}

  uint16_t segment() const { return static_cast<uint16_t>(value_ >> 16); }
  uint16_t offset() const { return static_cast<uint16_t>(value_); }
  // Segment and offset as one double word, the way a far pointer lies in
  // memory (offset in the low word): for code that splits it itself.
  uint32_t dword() const { return value_; }

  Ref operator*() const { return Ref(value_); }
  template <typename I>
  Ref operator[](I i) const {
    return Ref((*this + i).value_);
  }

  // A plain add of the whole value: the offset never passes FFFFh, so no
  // carry reaches the segment (cheaper than splitting and joining).
  template <typename I>
  FarPtr operator+(I n) const {
    return from_value(value_ + static_cast<uint32_t>(n) * sizeof(T));
  }
  template <typename I>
  FarPtr operator-(I n) const {
    return from_value(value_ - static_cast<uint32_t>(n) * sizeof(T));
  }
  // Elements from `other` forward to this one, in the same block.
  uint16_t operator-(FarPtr other) const { return static_cast<uint16_t>((offset() - other.offset()) / sizeof(T)); }
  template <typename I>
  FarPtr& operator+=(I n) {
    return *this = *this + n;
  }
  FarPtr& operator++() { return *this += 1; }
  FarPtr operator++(int) {
    FarPtr before = *this;
    ++*this;
    return before;
  }

  // Comparisons of two addresses in the same block.
  bool operator==(FarPtr other) const { return offset() == other.offset(); }
  bool operator<(FarPtr other) const { return offset() < other.offset(); }

 private:
  static FarPtr from_value(uint32_t value) {
    FarPtr far;
    far.value_ = value;
    return far;
  }

  uint32_t value_;  // segment << 16 | offset, as a far pointer lies in memory
};

template <typename U, typename T>
inline FarPtr<U> far_cast(FarPtr<T> far) {
  return FarPtr<U>(far.segment(), far.offset());
}

inline FarPtr<uint8_t> far_pointer(uint16_t segment, uint16_t offset = 0) { return FarPtr<uint8_t>(segment, offset); }

// A pointer through segment register S, which dos::bind<S> has loaded with
// its block's segment.
template <typename T, SegmentRegister S>
class SegPtr {
 public:
  using Raw = T __attribute__((address_space(far_access::ADDRESS_SPACE<S>)))*;
  using Element = T __attribute__((address_space(far_access::ADDRESS_SPACE<S>)));

  SegPtr() = default;
  // From a pointer taken from a bound one: a member array, an element address.
  SegPtr(Raw raw) : raw_(raw) {}
  template <typename U>
    requires __is_convertible_to(U*, T*)
  SegPtr(SegPtr<U, S> other) : raw_(other.operator->()) {}

  Element& operator*() const { return *raw_; }
  Raw operator->() const { return raw_; }
  template <typename I>
  Element& operator[](I i) const {
    return raw_[i];
  }

  template <typename I>
  SegPtr operator+(I n) const {
    return SegPtr(raw_ + n);
  }
  template <typename I>
  SegPtr operator-(I n) const {
    return SegPtr(raw_ - n);
  }
  auto operator-(SegPtr other) const { return raw_ - other.raw_; }
  SegPtr& operator++() {
    ++raw_;
    return *this;
  }
  SegPtr operator++(int) { return SegPtr(raw_++); }
  SegPtr& operator--() {
    --raw_;
    return *this;
  }
  SegPtr operator--(int) { return SegPtr(raw_--); }

  bool operator==(SegPtr other) const { return raw_ == other.raw_; }
  bool operator<(SegPtr other) const { return raw_ < other.raw_; }

 private:
  Raw raw_;
};

// Loads segment register S with the block of `far` and returns the pointer
// through it. The memory clobber makes the compiler reload what it read
// through S before.
template <SegmentRegister S, typename T>
inline SegPtr<T, S> bind(FarPtr<T> far) {
  if constexpr (S == FS) {
    asm volatile("movw %0, %%fs" : : "r"(far.segment()) : "memory");
  } else {
    asm volatile("movw %0, %%gs" : : "r"(far.segment()) : "memory");
  }
  return SegPtr<T, S>(reinterpret_cast<typename SegPtr<T, S>::Raw>(static_cast<uintptr_t>(far.offset())));
}

}  // namespace dos
