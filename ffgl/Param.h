// Quick-start parameter objects: one host parameter each (name, FFGL type, value, default,
// range or options, group, display name, visibility). Values are stored exactly as the host sends
// them; the host is told each range through GET_RANGE.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FFGLTypes.h"

namespace ffglqs {

class Param {
 public:
  static std::shared_ptr<Param> Create(std::string name, uint32_t type, float value);
  Param(std::string name, uint32_t type, float value);
  virtual ~Param() = default;

  const std::string& GetName() const { return name_; }
  uint32_t GetType() const { return type_; }
  bool IsTextual() const { return type_ == ffgl::FF_TYPE_TEXT || type_ == ffgl::FF_TYPE_FILE; }
  // Trigger (event) parameters are reset to 0 after each processed frame.
  bool IsTrigger() const { return type_ == ffgl::FF_TYPE_EVENT; }

  virtual float GetRangeMin() const { return 0.0f; }
  virtual float GetRangeMax() const { return 1.0f; }

  float GetValue() const { return value_; }
  float GetDefault() const { return default_; }
  virtual void SetValue(float v) { value_ = v; }

  const std::string& GetText() const { return text_; }
  const std::string& GetDefaultText() const { return defaultText_; }
  void SetText(const std::string& t) { text_ = t; }

  // Display text of the current value (GET_PARAMETER_DISPLAY).
  virtual std::string DisplayValue() const;
  // The same, kept in the parameter so the pointer stays valid until the next call.
  const char* DisplayValueText() const {
    displayCache_ = DisplayValue();
    return displayCache_.c_str();
  }

  const std::string& GetGroup() const { return group_; }
  void SetGroup(std::string g) { group_ = std::move(g); }
  const std::string& GetDisplayName() const { return displayName_; }
  void SetDisplayName(std::string n) { displayName_ = std::move(n); }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  virtual const std::vector<std::string>& GetOptions() const;
  virtual const std::vector<std::string>& GetExtensions() const;

 protected:
  std::string name_;
  uint32_t type_;
  float value_;
  float default_;
  std::string text_;
  std::string defaultText_;
  std::string group_;
  std::string displayName_;
  bool visible_ = true;
  mutable std::string displayCache_;
};

// A continuous float within [min, max] (FFGL standard type).
class ParamRange : public Param {
 public:
  struct Range {
    float min, max;
  };
  static std::shared_ptr<ParamRange> Create(std::string name, float value, Range range);
  ParamRange(std::string name, float value, Range range);
  float GetRangeMin() const override { return range_.min; }
  float GetRangeMax() const override { return range_.max; }
  std::string DisplayValue() const override;

 private:
  Range range_;
};

// A list of named options; option i has the value i and the value is the chosen index.
class ParamOption : public Param {
 public:
  static std::shared_ptr<ParamOption> Create(std::string name, std::vector<std::string> options,
                                             int defaultIndex);
  ParamOption(std::string name, std::vector<std::string> options, int defaultIndex);
  float GetRangeMin() const override { return 0.0f; }
  float GetRangeMax() const override { return float(options_.empty() ? 0 : options_.size() - 1); }
  std::string DisplayValue() const override;
  const std::vector<std::string>& GetOptions() const override { return options_; }
  // Index of the chosen option: the value rounded to the nearest whole number, clamped.
  int GetIndex() const;

 private:
  std::vector<std::string> options_;
};

class ParamBool : public Param {
 public:
  static std::shared_ptr<ParamBool> Create(std::string name, bool value);
  ParamBool(std::string name, bool value);
  std::string DisplayValue() const override;
};

class ParamText : public Param {
 public:
  static std::shared_ptr<ParamText> Create(std::string name, std::string text);
  ParamText(std::string name, std::string text);
  std::string DisplayValue() const override { return text_; }
};

// A file path chosen by the user; the host filters its file dialog with the extensions.
class ParamFile : public Param {
 public:
  static std::shared_ptr<ParamFile> Create(std::string name, std::vector<std::string> extensions,
                                           std::string path);
  ParamFile(std::string name, std::vector<std::string> extensions, std::string path);
  std::string DisplayValue() const override { return text_; }
  const std::vector<std::string>& GetExtensions() const override { return extensions_; }

 private:
  std::vector<std::string> extensions_;
};

}  // namespace ffglqs
