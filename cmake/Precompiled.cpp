// The translation unit from which the shared precompiled headers are built.
