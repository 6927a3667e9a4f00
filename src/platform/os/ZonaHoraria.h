#pragma once
// The local time zone, read once. With TZ unset the C library looks at /etc/localtime again on
// every conversion to local time (a file system call each time, and the program takes the time
// of day for every log line and every saved row); naming the system's zone in TZ makes it read
// the file once and keep it. A TZ the user set is left alone.
//
//   int main(...) {
//     os::ZonaHorariaUnaVez();   // first thing, before any thread exists
//     ...
//   }
namespace os {

void ZonaHorariaUnaVez();

} // namespace os
