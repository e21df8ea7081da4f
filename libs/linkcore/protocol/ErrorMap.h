#pragma once
// Device result codes and the SDK error codes they map to.

constexpr int kDeviceOk = 100;

// A reply that carries only its result is this many bytes long.
constexpr int kResultBlock = 16;

// The SDK error of a device result other than 100; -10009 for a code the
// table does not know.
long MapDeviceError(long deviceCode);
