#pragma once

// What a plug-in is given as the user value of a callback: a token, not an
// object pointer. A callback turns the token back into its object only while
// the token is open, and closing the token waits for callbacks inside it, so
// once Close returns no callback reaches the object, whatever the plug-in
// does with the registration.
class CCallbackGate
{
public:
    // A fresh token for target (never 0).
    static unsigned long Open(void *target);
    // Refuses further entries and waits until no callback is inside the
    // token (except one of the calling thread itself, which is its last).
    static void Close(unsigned long token);

    // Holds the token's object for one callback; object() is null when the
    // token is closed or unknown.
    class Entry
    {
    public:
        explicit Entry(unsigned long token);
        ~Entry();
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;
        void *object() const { return m_object; }

    private:
        unsigned long m_token;
        void *m_object;
    };
};
