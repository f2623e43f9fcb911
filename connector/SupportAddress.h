#pragma once

// Where the connector's error texts send the user for help.
namespace trelkon {
inline constexpr const char* kSupportAddress = "the clearinghouse's web site";
} // namespace trelkon
