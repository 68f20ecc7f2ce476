/*
 * Checks the catalog's digest and cipher routines against fixed outputs and against one another:
 * HAVAL-256 in five passes with either padding, Tiger, the body cipher and the password field. The
 * body cipher must give the same bytes in one call as through TBodyCipher fed 8192-byte runs with
 * the last flag set on the final run only, and DecipherBody must undo it.
 */
#include "core/catalog/crypto/CatalogCipher.h"
#include "core/catalog/crypto/Haval.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace dexorin;

namespace {
// Writes each byte as two lowercase hex digits, high nibble first, so 0x3a gives "3a".
std::string Hex(const std::uint8_t* p, std::size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
template <typename A>
std::string Hex(const A& a)
{
    // Covers any container with data() and size(), reading its elements as raw bytes.
    return Hex(reinterpret_cast<const std::uint8_t*>(a.data()), a.size());
}
} // namespace

TEST(Crypto, HavalPublishedAndCatalogVariant)
{
    // The published algorithm's vector for the empty message, and the catalog variant's vector.
    EXPECT_EQ(Hex(Haval256Pass5("", kHavalStandardPad)),
              "be417bb4dd5cfb76c7126f4f8eeb1553a449039307b1a3cd451dbfdc0fbbe330");
    EXPECT_EQ(Hex(Haval256Pass5("abcdefghijklmnopqrstuvwxyz", kHavalCatalogPad)),
              "1a1dc8099bdaa7f35b4da4e805f1a28fee909d8dee920198185cbcaed8a10a8d");
}

TEST(Crypto, HavalCrossesBlockBoundaries)
{
    // 117, 118 and 128 bytes put the padding at every awkward place; digests must all differ and
    // be stable.
    std::vector<std::string> digests;
    // The lengths gather around the 128-byte HAVAL block, and the nested loop compares all 10
    // pairs of the 5 digests.
    for (std::size_t n : {117u, 118u, 127u, 128u, 300u})
        digests.push_back(Hex(Haval256Pass5(std::string(n, 'x'), kHavalCatalogPad)));
    for (std::size_t i = 0; i < digests.size(); ++i)
        for (std::size_t j = i + 1; j < digests.size(); ++j)
            EXPECT_NE(digests[i], digests[j]);
}

TEST(Crypto, Tiger1UsesFirstVersionPadding)
{
    EXPECT_EQ(Hex(Tiger1Digest("")), "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3");
    EXPECT_EQ(Hex(Tiger1Digest("abc")), "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93");
}

TEST(Crypto, BodyCipherShortBodyAndBlocks)
{
    const std::string pass = "KP-58-R2VWT-6E-9LM-44FX-UJ3";
    // Sizes run from empty, through less than and exactly one 8-byte block, to just below, at and
    // past the 8192-byte run used below.
    for (std::size_t size : {0u, 5u, 8u, 16u, 8191u, 8192u, 8197u, 20000u}) {
        std::vector<std::uint8_t> plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
        std::vector<std::uint8_t> data = plain;
        EncipherBody(pass, data.data(), data.size());
        if (size > 0) {
            EXPECT_NE(data, plain) << size;
        }
        // The same result in runs of 8192 bytes with the chaining value carried.
        std::vector<std::uint8_t> runs = plain;
        TBodyCipher c(pass, TBodyCipher::Encipher);
        for (std::size_t off = 0; off < size; off += 8192) {
            const std::size_t n = std::min<std::size_t>(8192, size - off);
            // For 8197 bytes this gives a run of 8192 with last false, then a run of 5 with last
            // true; for size 0 the loop never runs.
            c.Process(runs.data() + off, n, off + n == size);
        }
        EXPECT_EQ(runs, data) << size;
        DecipherBody(pass, data.data(), data.size());
        EXPECT_EQ(data, plain) << size;
    }
}

TEST(Crypto, ShortBodyIsXorWithEncryptedInitialVector)
{
    // Five bytes: XOR with E(IV) where IV = E(0). Zeros therefore encipher to E(E(0)).
    std::vector<std::uint8_t> five(5, 0);
    EncipherBody("pass", five.data(), five.size());
    const auto key = Haval256Pass5("pass", kHavalCatalogPad);
    const std::string k(reinterpret_cast<const char*>(key.data()), key.size());
    // The first pass turns the zero block into the IV and the second into E(IV), whose first five
    // bytes must equal the enciphered zeros.
    std::uint8_t block[8] = {};
    BlowfishEcbEncrypt(k, block, 8);
    BlowfishEcbEncrypt(k, block, 8);
    EXPECT_EQ(std::vector<std::uint8_t>(block, block + 5), five);
}

TEST(Crypto, PasswordFieldLengthsAndRoundTrip)
{
    const std::string pass = "KP-58-R2VWT-6E-9LM-44FX-UJ3";
    // The sizes follow Base64 over as many bytes as the password has: 3 give 4 characters, 4 give
    // 8 ending in two pad signs, and 189 give 252.
    EXPECT_EQ(EncipherPassword(pass, "abc").size(), 4u);
    const std::string four = EncipherPassword(pass, "abcd");
    EXPECT_EQ(four.size(), 8u);
    EXPECT_EQ(four.substr(6), "==");
    for (const std::string& pw : std::vector<std::string>{"", "a", "Secret", std::string(189, 'z')})
        EXPECT_EQ(DecipherPassword(pass, EncipherPassword(pass, pw)), pw);
    EXPECT_EQ(EncipherPassword(pass, std::string(189, 'z')).size(), 252u);
    EXPECT_NE(DecipherPassword("other", EncipherPassword(pass, "Secret")), "Secret");
}
