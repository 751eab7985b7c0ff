#pragma once
// A QGuiApplication for GoogleTest programs whose code draws text (fonts need one): offscreen
// unless the caller chose a platform, and with the metafile reader registered. Include it in one
// source file of a test program and add it with AddGlobalTestEnvironment.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

#include "Graphs/Metafile/FormatWMF.h"

namespace pixolet::test {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!QCoreApplication::instance()) {
      if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
      app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    RegisterMetafileReader();
  }
  // Before exit: the application must not outlive Qt's own static objects.
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace pixolet::test
