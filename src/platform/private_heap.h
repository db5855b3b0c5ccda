#pragma once

// Destroys the private heap behind the stub's allocations; the last step before the process ends.
void DestroyPrivateHeap();
