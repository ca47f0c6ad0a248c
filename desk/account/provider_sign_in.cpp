/*
 * Keeps the run's one provider sign-in in a file-local pointer, null until it is set.
 */
#include "desk/account/provider_sign_in.h"

namespace {

ProviderSignIn* g_ProviderSignIn = nullptr;

}  // namespace

void SetProviderSignIn(ProviderSignIn* provider) {
    g_ProviderSignIn = provider;
}

ProviderSignIn* GetProviderSignIn() {
    return g_ProviderSignIn;
}
