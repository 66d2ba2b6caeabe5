#pragma once

namespace platform {
} // namespace platform
