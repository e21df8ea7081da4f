// A decoder library whose entry point creates no decoder, as the real one
// does when memory runs out.
extern "C" __attribute__((visibility("default"))) int CreateAVDecoder(void **out)
{
    if (out)
        *out = nullptr;
    return -1;
}
