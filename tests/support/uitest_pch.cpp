// Anchor of the Qt headers precompiled once for every window test program (tests/CMakeLists.txt).
