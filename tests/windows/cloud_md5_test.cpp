// MD5 through CryptoAPI against the RFC 1321 test suite.
#include "cloud/cloud_api.h"
#include "cloud/cloud_protocol.h"

#include <gtest/gtest.h>

TEST(Md5Hex, Rfc1321Vectors) {
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input;
}

// The start-up request with the real MD5: the posted body is the one the
// server expects (values computed independently with Python's hashlib).
TEST(Md5Hex, SignsTheStartUpRequest) {
    const CloudKeys keys = {"http://127.0.0.1", "10030", "5f2b8c1e9d4a7f306b1c8e2d4a9f7b3c",
                            "Tk7qR2mW9xZ4pL8vN3bC6hJ1sD5fG0aY"};
    const CloudRequest r = BuildCloudRequest("ini", "", keys, 1700000000, "abcDE01234", Md5Hex);
    EXPECT_EQ(r.signature, "07723625078fe8bb475fc53b64703bab");
    EXPECT_EQ(r.body,
              "data=fdf0edfdcb6d49af457ac1bb7e6d7783a56688c035ff765c67db3f1aa9d5f82b77178146652329be1288b62b96b0ac59"
              "e05e&sign=07723625078fe8bb475fc53b64703bab");
    EXPECT_EQ(Md5Hex("t=1700000000&" + keys.signKey), r.signature);
}
