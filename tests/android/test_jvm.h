#pragma once

// The Java VM of a test program: started once with the Java stand-ins of the platform and plugin
// classes on its class path and with checked JNI (-Xcheck:jni), and handed to the bridge, so every
// bridge call of the tests runs through real JNI. What the VM prints goes through a hook that
// keeps its warnings: checked JNI warns of a call made with an exception pending, of local
// references beyond a frame's capacity, and of a wrong argument type.
//
//   TEST_F(JvmTest, ...) { ... }   // a fixture that fails a test after which the VM warned

#include <jni.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"

namespace test_jvm {

// Starts the VM the first time; every later call returns it.
JavaVM* Start();

// The warnings the VM printed since the last call (and clears them).
std::vector<std::string> TakeWarnings();

// What the stand-ins recorded since the last call, one line a call (com.ludo.test.Calls).
std::string TakeCalls();

class JvmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        Start();
        TakeWarnings();
        TakeCalls();
    }
    void TearDown() override {
        for (const std::string& w : TakeWarnings()) ADD_FAILURE() << "the Java VM warned: " << w;
    }
};

}  // namespace test_jvm
