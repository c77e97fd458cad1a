// Who the application is: its name, version and identifier (which names its data folder).
#pragma once

#include <string>

namespace lq::shell {

struct AppIdentity {
    std::string display_name;
    std::string version;  // kept because the manifest lists it; nothing reads it
    std::string identifier;
};

}  // namespace lq::shell
