#pragma once
// Flag values. The parser sees every flag through `Value`; each built-in kind writes into a variable
// that the command's module owns, because several commands of one group share one variable per
// meaning. Any type with Set/String/Type (the enumerated flag types) plugs in through `ValueOf`.

#include <concepts>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/error.hpp"

namespace cli {

class Value {
 public:
  virtual ~Value() = default;
  // Takes one word from the command line; an error leaves the value unchanged.
  virtual vandrel::Error Set(const std::string& word) = 0;
  virtual std::string String() const = 0;
  // The placeholder that the help prints after the flag's name.
  virtual std::string Type() const = 0;
  // A boolean flag takes no word of its own: "--x" means true, "--x=false" false.
  virtual bool IsBool() const { return false; }
  // A list flag may be given many times, so completion keeps offering it.
  virtual bool IsList() const { return false; }
};

class BoolValue : public Value {
 public:
  explicit BoolValue(bool* target) : target_(target) {}
  vandrel::Error Set(const std::string& word) override;
  std::string String() const override { return *target_ ? "true" : "false"; }
  std::string Type() const override { return "bool"; }
  bool IsBool() const override { return true; }

 private:
  bool* target_;
};

class StringValue : public Value {
 public:
  explicit StringValue(std::string* target) : target_(target) {}
  vandrel::Error Set(const std::string& word) override;
  std::string String() const override { return *target_; }
  std::string Type() const override { return "string"; }

 private:
  std::string* target_;
};

class Int32Value : public Value {
 public:
  explicit Int32Value(std::int32_t* target) : target_(target) {}
  vandrel::Error Set(const std::string& word) override;
  std::string String() const override { return std::to_string(*target_); }
  std::string Type() const override { return "int32"; }

 private:
  std::int32_t* target_;
};

// A list of texts. The first occurrence on the line replaces the default instead of adding to it.
class ListValue : public Value {
 public:
  explicit ListValue(std::vector<std::string>* target) : target_(target) {}
  std::string String() const override;
  bool IsList() const override { return true; }

 protected:
  // The list to add this occurrence's elements to.
  std::vector<std::string>& Occurrence();

 private:
  std::vector<std::string>* target_;
  bool given_ = false;
};

// One element per occurrence; commas are part of the element.
class StringArrayValue : public ListValue {
 public:
  using ListValue::ListValue;
  vandrel::Error Set(const std::string& word) override;
  std::string Type() const override { return "stringArray"; }
};

// Each occurrence holds one or more comma-separated elements.
class StringSliceValue : public ListValue {
 public:
  using ListValue::ListValue;
  vandrel::Error Set(const std::string& word) override;
  std::string Type() const override { return "strings"; }
};

template <class T>
concept CustomValue = requires(T& value, const T& constValue, const std::string& word) {
  { value.Set(word) } -> std::same_as<vandrel::Error>;
  { constValue.String() } -> std::convertible_to<std::string>;
  { constValue.Type() } -> std::convertible_to<std::string>;
};

template <CustomValue T>
class ValueOf : public Value {
 public:
  explicit ValueOf(T* target) : target_(target) {}
  vandrel::Error Set(const std::string& word) override { return target_->Set(word); }
  std::string String() const override { return target_->String(); }
  std::string Type() const override { return target_->Type(); }

 private:
  T* target_;
};

}  // namespace cli
