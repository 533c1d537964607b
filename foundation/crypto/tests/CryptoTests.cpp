#include <string>

#include <gtest/gtest.h>

#include "foundation/crypto/Algorithm.h"
#include "foundation/crypto/HMAC.h"
#include "foundation/crypto/HMACAlgorithm.h"

using namespace foundation;

namespace {

struct Vector {
    HMAC::Algorithm algorithm;
    std::string key;
    std::string message;
    std::string code;
};

std::string repeated(char byte, std::size_t count)
{
    return std::string(count, byte);
}

const std::string longKeyMessage = "Test Using Larger Than Block-Size Key - Hash Key First";

// RFC 2202 (MD5, SHA-1) and RFC 4231 (SHA-224 to SHA-512) cases 1, 2 and 6: a short binary
// key, a text key, and a key longer than the hash's block. Plus an empty key and message.
const Vector vectors[] = {
    {HMAC::Algorithm::md5, repeated('\x0b', 16), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
    {HMAC::Algorithm::md5, "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
    {HMAC::Algorithm::md5, repeated('\xaa', 80), longKeyMessage, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    {HMAC::Algorithm::sha1, repeated('\x0b', 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
    {HMAC::Algorithm::sha1, "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {HMAC::Algorithm::sha1, repeated('\xaa', 80), longKeyMessage, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
    {HMAC::Algorithm::sha224, repeated('\x0b', 20), "Hi There",
        "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22"},
    {HMAC::Algorithm::sha224, "Jefe", "what do ya want for nothing?",
        "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"},
    {HMAC::Algorithm::sha224, repeated('\xaa', 131), longKeyMessage,
        "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e"},
    {HMAC::Algorithm::sha256, repeated('\x0b', 20), "Hi There",
        "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {HMAC::Algorithm::sha256, "Jefe", "what do ya want for nothing?",
        "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {HMAC::Algorithm::sha256, repeated('\xaa', 131), longKeyMessage,
        "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {HMAC::Algorithm::sha256, "", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    {HMAC::Algorithm::sha384, repeated('\x0b', 20), "Hi There",
        "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
    {HMAC::Algorithm::sha384, "Jefe", "what do ya want for nothing?",
        "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
    {HMAC::Algorithm::sha384, repeated('\xaa', 131), longKeyMessage,
        "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
    {HMAC::Algorithm::sha512, repeated('\x0b', 20), "Hi There",
        "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914ee"
        "b61f1702e696c203a126854"},
    {HMAC::Algorithm::sha512, "Jefe", "what do ya want for nothing?",
        "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34"
        "d4a6b4b636e070a38bce737"},
    {HMAC::Algorithm::sha512, repeated('\xaa', 131), longKeyMessage,
        "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f"
        "63f0aec8b915a985d786598"},
};

} // namespace

TEST(HMACTests, PublishedVectorsForEveryAlgorithm)
{
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.code);
        const Data code = HMAC::authenticationCode(dataOf(vector.message), vector.algorithm, dataOf(vector.key));
        EXPECT_EQ(hexString(code), vector.code);
        EXPECT_EQ(code.size(), HMAC::outputLength(vector.algorithm));
        EXPECT_EQ(
            HMAC::authenticationCode(HMAC::Key{bytesOf(vector.key)}, vector.algorithm, bytesOf(vector.message)), code);
    }
}

TEST(HMACTests, AlgorithmCodesAndLengths)
{
    const std::pair<HMAC::Algorithm, std::size_t> table[]
        = {{HMAC::Algorithm::sha1, 20}, {HMAC::Algorithm::md5, 16}, {HMAC::Algorithm::sha256, 32},
            {HMAC::Algorithm::sha384, 48}, {HMAC::Algorithm::sha512, 64}, {HMAC::Algorithm::sha224, 28}};
    for (int code = 0; code < 6; ++code) {
        EXPECT_EQ(static_cast<int>(table[code].first), code);
        EXPECT_EQ(HMAC::outputLength(table[code].first), table[code].second);
    }
}

TEST(HMACTests, HexCodeOfTexts)
{
    const auto hex = HMAC::hexAuthenticationCode("what do ya want for nothing?", HMAC::Algorithm::sha384, "Jefe");
    ASSERT_TRUE(hex);
    EXPECT_EQ(*hex, "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649");
    EXPECT_EQ(HMAC::hexAuthenticationCode("caf\xc3\xa9", HMAC::Algorithm::sha1, "")->size(), 40u);
    EXPECT_FALSE(HMAC::hexAuthenticationCode("\xff", HMAC::Algorithm::sha1, "key"));
    EXPECT_FALSE(HMAC::hexAuthenticationCode("message", HMAC::Algorithm::sha1, "\xc3"));
}

TEST(DataTests, HexStringAndConstantTimeEquality)
{
    EXPECT_EQ(hexString(Data{}), "");
    EXPECT_EQ(hexString(Data{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");

    const Data code{1, 2, 3};
    EXPECT_TRUE(constantTimeEquals(code, Data{1, 2, 3}));
    EXPECT_TRUE(constantTimeEquals(Data{}, Data{}));
    EXPECT_FALSE(constantTimeEquals(code, Data{1, 2}));
    EXPECT_FALSE(constantTimeEquals(code, Data{1, 2, 3, 4}));
    EXPECT_FALSE(constantTimeEquals(code, Data{1, 2, 4}));
}

TEST(JWATests, HMACAlgorithmVerifiesOnlyItsOwnCode)
{
    const HMACAlgorithm algorithm(dataOf("secret"), HMACAlgorithm::Hash::sha512);
    const Data message = dataOf("header.payload");
    const Data signature = algorithm.sign(message);
    EXPECT_EQ(signature, HMAC::authenticationCode(message, HMAC::Algorithm::sha512, dataOf("secret")));
    EXPECT_TRUE(algorithm.verify(message, signature));

    Data shortened(signature.begin(), signature.end() - 1);
    Data lengthened = signature;
    lengthened.push_back(0);
    Data changed = signature;
    changed[10] ^= 0x01;
    for (const auto& wrong : {shortened, lengthened, changed, Data{}})
        EXPECT_FALSE(algorithm.verify(message, wrong));
    EXPECT_FALSE(HMACAlgorithm(dataOf("other"), HMACAlgorithm::Hash::sha512).verify(message, signature));
}

TEST(JWATests, NoneAlgorithmSignsWithNothing)
{
    const NoneAlgorithm none;
    EXPECT_EQ(none.name(), "none");
    EXPECT_TRUE(none.sign(dataOf("anything")).empty());
    EXPECT_TRUE(none.verify(dataOf("anything"), Data{}));
    EXPECT_FALSE(none.verify(dataOf("anything"), Data{0}));
}

TEST(JWATests, AlgorithmChoicesAndTheirNames)
{
    const std::pair<Algorithm, std::string> table[]
        = {{Algorithm::hs256(dataOf("k")), "HS256"}, {Algorithm::hs384(Data{}), "HS384"},
            {Algorithm::hs512(dataOf("another key")), "HS512"}, {Algorithm::none(), "none"}};
    for (const auto& [algorithm, name] : table) {
        EXPECT_EQ(algorithm.description(), name);
        const auto object = algorithm.signAlgorithm();
        EXPECT_EQ(object->name(), name);
        const Data message = dataOf("m");
        EXPECT_TRUE(object->verify(message, object->sign(message)));
    }
    EXPECT_EQ(Algorithm::hs384(dataOf("k")).signAlgorithm()->sign(dataOf("m")),
        HMAC::authenticationCode(dataOf("m"), HMAC::Algorithm::sha384, dataOf("k")));
}
