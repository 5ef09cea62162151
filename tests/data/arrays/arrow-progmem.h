// 'arrow', 12x10px, horizontal, 1 bit per pixel
#include <avr/pgmspace.h>

#define ARROW_W 12
#define ARROW_H 10

/* The logo comes first: it is not the arrow. */
const unsigned char logo_bits[] PROGMEM = {0xAA, 0x55};

static const uint8_t PROGMEM epd_bitmap_arrow[] = {
	0x02, 0x00, 0x03, 0x00, 0x03, 0x80, 0xff, 0xc0, 0xff, 0xf0, // rows 0..4
	0xff, 0xf0, 0xff, 0xc0, 0x03, 0x80, 0x03, 0x00, 0x02, 0x00  /* rows 5..9 */
};

// Array of all bitmaps for convenience. (Total bytes used to store images in PROGMEM = 24)
const int epd_bitmap_allArray_LEN = 1;
const unsigned char* epd_bitmap_allArray[1] = {
	epd_bitmap_arrow
};
