#pragma once

// SetAssets: on an image; when its screen starts, shows the archive's sprite named `oname`.

#include <string>

#include "engine/component.h"

namespace client {

class SetAssets : public engine::Component {
  public:
    std::string oname;

  protected:
    void Start() override;
};

}  // namespace client
