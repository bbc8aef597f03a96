/*
 * Keeps one node alive across screen changes: only a Start that finds Inst empty claims it.
 */
#include "client/core/dont_destroy_onload.h"

#include "engine/node.h"

namespace client {

Dont_Destroy_onload* Dont_Destroy_onload::Inst = nullptr;

void Dont_Destroy_onload::Start() {
    if (Inst) return;
    Inst = this;
    node()->DontDestroyOnLoad();
}

}  // namespace client
