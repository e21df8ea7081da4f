// The donor of the precompiled Qt and standard headers the libraries and
// programs share (cmake/LibPch.cmake); it holds no code of its own.
