// Tests of sealing tokens to this computer: round trips and values that must not unseal.

#include "platform/crypto/DataProtection.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace platform::crypto;

namespace {

// Checks that data sealed on a computer unseals there with its exact bytes, and that a changed
// identity or damaged bytes give no value. MachineScope replaces the identity while it lives and
// lifts the replacement in its destructor, so a test that stops early does not pass it on.
struct MachineScope {
    explicit MachineScope(const QByteArray& id) { setMachineIdentityForTesting(id); }
    ~MachineScope() { setMachineIdentityForTesting({}); }
};

TEST(DataProtection, RoundTripsOnThisComputerWithAFreshNonceEachTime) {
    const QByteArray secret("token with & < > and \xc3\xa9");
    const auto a = CryptProtectData(secret);
    const auto b = CryptProtectData(secret);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b) << "same plain text, different sealed bytes";
    EXPECT_FALSE(a->contains(secret));
    EXPECT_EQ(CryptUnprotectData(*a), secret);
    // An empty text must come back as an empty value, which differs from the missing value of a
    // failure.
    EXPECT_EQ(CryptUnprotectData(*CryptProtectData({})), QByteArray());
}

TEST(DataProtection, AnotherComputerOrAlteredBytesCannotUnseal) {
    std::optional<QByteArray> sealed;
    {
        MachineScope other("another-computer-identity");
        sealed = CryptProtectData("secret");
        ASSERT_TRUE(sealed);
        EXPECT_EQ(CryptUnprotectData(*sealed), QByteArray("secret"));
    }
    // The replaced identity ended with the block, so this call runs under another one than the
    // sealing did.
    EXPECT_FALSE(CryptUnprotectData(*sealed));

    auto mine = CryptProtectData("secret");
    ASSERT_TRUE(mine);
    for (qsizetype i = 0; i < mine->size(); ++i) {
        QByteArray damaged = *mine;
        // Flips the lowest bit of one byte at a time, so no position in the sealed bytes goes
        // unchecked.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        EXPECT_FALSE(CryptUnprotectData(damaged)) << "byte " << i;
    }
    EXPECT_FALSE(CryptUnprotectData(mine->left(mine->size() - 1)));
    EXPECT_FALSE(CryptUnprotectData(QByteArray()));
}

} // namespace
