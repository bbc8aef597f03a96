#pragma once

// LudoLoading: the loading overlay, a turning spinner with one line of text above every screen.
//
//   LudoLoading::Inst->OpenLoadingScreen("Reconnecting..");   // shows it, or only swaps the text
//   LudoLoading::Inst->CloseLoadingScreen();

#include <string>

#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class LudoLoading : public engine::Component {
  public:
    static LudoLoading* Inst;

    engine::Node* LoaderImage = nullptr;  // the overlay's first child
    engine::Text* text = nullptr;         // on the overlay's second child

    void OpenLoadingScreen(const std::string& message);
    void CloseLoadingScreen();
    bool IsOpen() const;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

// Opens / closes the overlay when it exists; logs otherwise (screens call these freely).
void OpenLoadingScreen(const std::string& message);
void CloseLoadingScreen();

}  // namespace client
