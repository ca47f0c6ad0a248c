// The message delegates of the main browser client. The folder chooser and
// the page-message vocabulary of the main window's pages add theirs here as
// they are built; until then no page message is taken, and the client
// answers each one as not handled.

#include "desk/browser/web_client.h"

void WebClient::CreateFileDialogDelegates(ProcessMessageDelegateSet& /*delegates*/) {}

void WebClient::CreateBindingDelegates(ProcessMessageDelegateSet& /*delegates*/) {}
