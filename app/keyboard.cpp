#include "app/keyboard.h"

void onKey(UiState& ui, unsigned char key) {
  (void)ui;
  (void)key;
}

void onSpecialKey(UiState& ui, int key) {
  (void)ui;
  (void)key;
}
