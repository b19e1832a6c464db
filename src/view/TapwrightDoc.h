// The document: this program keeps all its state in the view, so the
// document holds nothing and reads or writes nothing.
#pragma once

#include "fw/View.h"

class CTapwrightDoc : public fw::Document {
 public:
  CTapwrightDoc() = default;
  ~CTapwrightDoc() override = default;
  bool OnNewDocument() override { return fw::Document::OnNewDocument(); }
};
