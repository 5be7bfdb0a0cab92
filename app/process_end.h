#pragma once

// Ends the process with the status however deeply the request is nested;
// whatever was interrupted never resumes.
[[noreturn]] void End_Process(int status);
