@echo Hello from the Kestravon CMake example.
