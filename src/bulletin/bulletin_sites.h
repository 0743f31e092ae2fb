#ifndef NATALBOX_BULLETIN_BULLETIN_SITES_H_
#define NATALBOX_BULLETIN_BULLETIN_SITES_H_

#include <cstdint>

// The bulletins' writes, as a run-time error report names them.
namespace site {
constexpr uint16_t kBulletinPlain = 0x0210;
constexpr uint16_t kBulletinColour = 0x0220;
}  // namespace site

#endif  // NATALBOX_BULLETIN_BULLETIN_SITES_H_
