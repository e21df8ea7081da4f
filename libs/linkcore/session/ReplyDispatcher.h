#pragma once
// Hands every frame a device's connections receive to the channel waiting for
// it. Runs on the connection's I/O thread.

// (object, connection, frame, frame length, device). 1 when the frame was
// taken (delivered or dropped), -1 when refused: shorter than a header, not
// starting with 0xFF, a length field that disagrees with the frame, no device,
// or a device being destroyed.
int OnOtherPacket(int object, int conn, char *frame, int length, void *device);
// The disconnect handler of a device's main connection.
int OnDisconnect(int object, int conn, void *device);
