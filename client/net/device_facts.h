#pragma once

// What the sign-up request tells the server about the device: model, kind and operating system.

#include <string>

namespace client::device {

// The device's model name ("PC" when the machine does not tell).
std::string Model();
// The engine's device kind: "Handheld" on a phone, "Desktop" on this build.
std::string Kind();
// The operating-system description, e.g. "Linux 6.1.0 x86_64".
std::string OperatingSystem();

}  // namespace client::device
