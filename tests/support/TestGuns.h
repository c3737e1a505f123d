#pragma once
// Guns for tests that need a character to hold weapons but not to fire them: the base Gun
// with the shipped tables' weapon resources ("Weapons/HandGun" ...), which loads its clip
// on its first frame as a weapon class does. The hand gun (weapon 1) holds 12 and has
// infinite ammunition; the others hold 30 of at most 200.
namespace gb {
class Client;
}

namespace gb::test {

// Registers (replacing) the six weapon resources of the shipped weapon table.
void RegisterTestGuns(Client& client);

}  // namespace gb::test
