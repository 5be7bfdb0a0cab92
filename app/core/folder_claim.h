#pragma once

// Claims the working folder for this process until it ends: false when
// another process holds it, a copy of this program started there before.
// The claim is a lock on the folder itself rather than on
// saved_settings.cfg, which may not exist yet and which Exit replaces with
// a new file. A folder that cannot be locked at all is not held by anyone.
bool Claim_Working_Folder();
